#pragma once
// A sum of money in Russian words: "Одна тысяча  двести тридцать четыре рубля 56 копеек".
#include <QString>

namespace core {

// The roubles in words with the word "рубль" in its right form, then the kopecks in two digits
// with "копейка" in its right form. `tlKopeek` leaves the kopecks out, `tlNoRubl` the rouble
// word. A thousand, million or billion word is followed by two blanks when more words follow.
// Whole roubles above 999 999 999 999 lose their higher digits. The amount is rounded to whole
// kopecks first, so 1.999 gives two roubles. Not a number: the empty text.
QString NumToStr(double num, bool tlKopeek = false, bool tlNoRubl = false);

} // namespace core
