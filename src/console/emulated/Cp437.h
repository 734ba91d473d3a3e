#pragma once

// The glyphs of code page 437, the code page the console's bytes are shown in.

// The Unicode character that shows the byte's glyph.
char32_t Cp437ToUnicode(unsigned char glyph);

// A printable ASCII stand-in for the glyph, for terminals that cannot show Unicode.
char Cp437ToAscii(unsigned char glyph);

// The byte whose glyph is the character, or -1 where the code page has none.
int UnicodeToCp437(char32_t character);
