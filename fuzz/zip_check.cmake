zav_fuzz(zip_check LIBS runtime)
