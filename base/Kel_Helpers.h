// Small stateless helpers: minimum and maximum, clamping, bits and bit fields, digit and
// number-character classes, rounding, tolerant logarithms and the engineering scaling.
#ifndef SERANTO_BASE_KEL_HELPERS_H
#define SERANTO_BASE_KEL_HELPERS_H

#include <cstdint>

// Minimum, maximum, sign and comparison.
std::int32_t MinInt(std::int32_t a, std::int32_t b);
std::int32_t MaxInt(std::int32_t a, std::int32_t b);
double MinReal(double a, double b);
double MaxReal(double a, double b);
std::int32_t SignInt(std::int32_t x);
std::int32_t SignReal(double x);
// Exact when the tolerance, a or b is 0; otherwise |(a - b) / a| <= tolerance.
bool NearlyEqual(double a, double b, double tolerance);
bool InRange(std::int32_t v, std::int32_t lo, std::int32_t hi);
// False and v unchanged when v lies in lo..hi; otherwise v is brought back by the mode
// (0 clamp, 1 wrap, 2 both to lo, 3 clamp below and hi + 1 above, other: v kept) and true.
bool ClampIndex(std::int32_t& v, std::int32_t lo, std::int32_t hi, std::uint8_t mode);
bool ClampShort(std::int16_t& v, std::int16_t lo, std::int16_t hi, std::uint8_t mode);
std::int16_t NextMultipleOf10(std::int16_t v);

// Bits; n counts from 0, the least significant bit.
bool TestBit(std::int16_t n, std::int32_t v);
std::int32_t ChangeBit(std::int16_t n, std::int32_t v, std::int16_t mode);
std::int32_t SetBit(std::int32_t flag, std::int16_t n, std::int32_t v);
std::int32_t GetBitField(std::int16_t a, std::int16_t count, std::int32_t v);
std::int32_t SetBitField(std::int32_t field, std::int16_t a, std::int16_t count, std::int32_t v);
std::int32_t LowBitMask(std::int16_t n);
std::int16_t CountSetBits(std::int32_t v);
std::int32_t BitsNeeded(double x);
bool TestBit4(std::int32_t status);
bool TestBit3Or4(std::int32_t status);
bool TestBits2To4One(std::int32_t status);
// Little-endian 32-bit integers in byte buffers.
std::int32_t LoadInt32(const void* p);
std::int32_t BytesToInt32(const void* p);
void StoreInt32(std::int32_t value, void* p);

// Characters and digits (bytes of the ANSI code page; only ASCII letters have a case).
inline constexpr unsigned char kMicroSign = 0xB5;
bool IsDigit(unsigned char c);
unsigned char ToUpperAscii(unsigned char c);
std::int32_t HexDigitValue(unsigned char c);
unsigned char HexDigitChar(std::int32_t v);
// 3 digit, 1 '+', 2 '-', 4 '.' or ',', 5 'E' or 'e'; with prefixes also the unit prefix
// letters, whose power of ten is (class - 20) * 3; 0 for any other byte.
std::int32_t NumberCharClass(unsigned char c, bool prefixes);

// Reals.
std::int32_t RoundToInt(double x);
double SafeLn(double x);
double SafeLog10(double x);
double Decibel(double a, double b);
double Pow10(double x);
// Scales the value into [1, 1000) by a power of 1000 and takes the extra integer digits
// off the decimals (masked to 0..15); the exponent is that power of ten. Always true.
bool EngineeringScale(double& value, std::uint8_t& decimals, std::int16_t& exponent);

#endif
