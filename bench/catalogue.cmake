zav_bench(catalogue LIBS translation)
