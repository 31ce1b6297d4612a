zav_fuzz(reverse LIBS translation)
