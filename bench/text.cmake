zav_bench(text LIBS runtime)
