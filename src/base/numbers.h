#pragma once

#include <string>
#include <string_view>

namespace hf {

// Two decimals, rounded half away from zero, optional minus sign, no grouping:
// 0.5 -> "0.50", -3 -> "-3.00". The rounding is decided on the shortest decimal text that
// reads back as the same double, so typed amounts like 2.675 give "2.68".
std::string FormatFixed(double value);
// The same with places decimals (1 … 6): prices of funds are shown with three.
std::string FormatFixed(double value, int places);

// The shortest decimal text that reads back as the same number: "12.5", "8", "100000";
// written with an exponent only below 1e-7 or from 1e21 on ("1e+21").
std::string shortestText(double value);
std::string shortestText(float value);

// The number at the start of a text: leading blanks, optional sign, digits, optional decimal
// part and exponent. A text that does not begin with a number reads as 0.
double leadingNumber(std::string_view text);

// True when the whole text (surrounding blanks allowed) is a number: optional sign, digits,
// optional decimal point and decimals, optional exponent.
bool isNumber(std::string_view text);

// Today's date as the eight digits yyyymmdd (local time).
std::string TodayText();
// The newest date a source may bring: tomorrow by the machine's clock (a day of slack for time
// zones). A later day is never stored.
std::int32_t newestStorableDate();

}  // namespace hf
