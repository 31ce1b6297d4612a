// The fonts the programs name that this system may lack. 宋体 (SimSun), the
// font of the code editor and of some lists, is a monospaced font whose
// Chinese characters are two ASCII characters wide; where it is not
// installed, Qt takes a font of the same build in its place
// (WenQuanYi Zen Hei Mono, Debian's fonts-wqy-zenhei, which the install
// script provides), so that code columns line up.
//
// User-interface thread, after the application has been created.
#pragma once

// Registers the substitutes once; later calls do nothing.
void RtUseFontSubstitutes();
