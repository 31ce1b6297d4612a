zav_bench(library_size LIBS translation)
