zav_bench(completion LIBS environment)
