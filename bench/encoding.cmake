zav_bench(encoding LIBS foundation)
