zav_fuzz(gbk_page LIBS translation)
