zav_bench(tree LIBS runtime)
