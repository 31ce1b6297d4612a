zav_bench(fold_levels LIBS environment)
