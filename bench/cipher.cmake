zav_bench(cipher LIBS libformat)
