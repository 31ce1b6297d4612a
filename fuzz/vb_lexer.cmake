zav_fuzz(vb_lexer LIBS editor)
