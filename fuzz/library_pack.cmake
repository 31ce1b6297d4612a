zav_fuzz(library_pack LIBS libformat)
