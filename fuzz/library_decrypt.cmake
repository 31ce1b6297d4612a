zav_fuzz(library_decrypt LIBS libformat)
