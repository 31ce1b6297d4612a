// Pronunciations of GBK characters, generated at build time from the Unihan
// readings (see PinyinGen.cpp). Read-only data: safe from any thread.
#pragma once

// The readings of the double-byte GBK character lead/trail, most common
// first, as plain lower-case ASCII separated by single spaces ("xing hang
// heng"); nullptr when the code is no CJK ideograph or has no reading.
const char* RtPinyinReadings(unsigned lead, unsigned trail);
