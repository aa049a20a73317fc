// Number formatting for the OBJ and MTL writers: the exact bytes that
// printf("%f") and printf("%d") give, without going through stdio for each
// number.
#ifndef KIV_FORMAT_NUMBER_H
#define KIV_FORMAT_NUMBER_H

#include <cstddef>

// Room for any number either formatter writes ("%f" of -FLT_MAX is 47
// characters), terminating NUL not included and not written.
constexpr size_t kivNumberRoom = 64;

// printf("%f", value): fixed notation, six decimals, "-" for every negative
// sign bit (so -0 and tiny negatives give "-0.000000"), "inf"/"nan" forms as
// printf writes them. Writes at most kivNumberRoom bytes to out and returns
// the count.
size_t kivFormatFloat(float value, char* out);

// printf("%d") of the same bits: counts above INT_MAX come out negative.
size_t kivFormatIndex(unsigned int value, char* out);

#endif
