// The dithering methods, with the kernels of those that diffuse errors and the matrices of the ordered ones.
#pragma once

#include <array>
#include <cstdint>

namespace zokap {

inline constexpr uint32_t DITH_NONE = 0;
inline constexpr uint32_t DITH_FLOYD_STEINBERG = 1;
inline constexpr uint32_t DITH_STUCKI = 2;
inline constexpr uint32_t DITH_BURKES = 3;
inline constexpr uint32_t DITH_SIERRA = 4;
inline constexpr uint32_t DITH_STEVENSON_ARCE = 5;
inline constexpr uint32_t DITH_JARVIS = 6;
inline constexpr uint32_t DITH_ORDERED = 7;
inline constexpr uint32_t DITH_CLUSTERED = 8;

// No kernel reaches further than this to either side, or down.
inline constexpr uint32_t KERNEL_REACH = 3;

// The shares of a pixel's error that its neighbours receive. The pixel is in the middle of the first row.
struct DiffusionKernel {
  uint32_t rows;
  int32_t divisor;
  int32_t weights[KERNEL_REACH + 1][2 * KERNEL_REACH + 1];
};

constexpr bool dithDiffusesErrors(uint32_t method) { return method >= DITH_FLOYD_STEINBERG && method <= DITH_JARVIS; }

// clang-format off
inline constexpr DiffusionKernel DIFFUSION_KERNELS[] = {
    // DITH_FLOYD_STEINBERG
    {2, 16,  {{ 0,  0,  0,  0,  7,  0,  0},
              { 0,  0,  3,  5,  1,  0,  0}}},
    // DITH_STUCKI
    {3, 42,  {{ 0,  0,  0,  0,  8,  4,  0},
              { 0,  2,  4,  8,  4,  2,  0},
              { 0,  1,  2,  4,  2,  1,  0}}},
    // DITH_BURKES
    {2, 32,  {{ 0,  0,  0,  0,  8,  4,  0},
              { 0,  2,  4,  8,  4,  2,  0}}},
    // DITH_SIERRA
    {3, 32,  {{ 0,  0,  0,  0,  5,  3,  0},
              { 0,  2,  4,  5,  4,  2,  0},
              { 0,  0,  2,  3,  2,  0,  0}}},
    // DITH_STEVENSON_ARCE
    {4, 200, {{ 0,  0,  0,  0,  0, 32,  0},
              {12,  0, 26,  0, 30,  0, 16},
              { 0, 12,  0, 26,  0, 12,  0},
              { 5,  0, 12,  0, 12,  0,  5}}},
    // DITH_JARVIS
    {3, 48,  {{ 0,  0,  0,  0,  7,  5,  0},
              { 0,  3,  5,  7,  5,  3,  0},
              { 0,  1,  3,  5,  3,  1,  0}}},
};

inline constexpr uint32_t MATRIX_SIZE = 8;
using DitherMatrix = uint8_t[MATRIX_SIZE][MATRIX_SIZE];

// Nearly Bayer's matrix, but 232 occurs twice and 252 never. Dithered images depend on these very values.
inline constexpr DitherMatrix ORDERED_MATRIX = {
    {  0, 128,  32, 160,   8, 136,  40, 168},
    {192,  64, 224,  96, 200,  72, 232, 104},
    { 48, 176,  16, 144,  56, 184,  24, 152},
    {236, 112, 208,  80, 244, 120, 216,  88},
    { 12, 140,  44, 172,   4, 132,  36, 164},
    {204,  76, 232, 108, 196,  68, 228, 100},
    { 60, 188,  28, 156,  52, 180,  20, 148},
    {248, 124, 220,  92, 240, 116, 212,  84},
};

// Dots that grow from their centres, like a halftone screen at 45 degrees.
inline constexpr DitherMatrix CLUSTERED_MATRIX = {
    {112,  40,  72, 104, 144, 176, 208, 136},
    { 88,   8,  16,  48, 192, 232, 240, 168},
    { 56,  24,   0,  80, 160, 224, 248, 200},
    { 96,  64,  32, 120, 128, 216, 184, 152},
    {148, 180, 212, 140, 116,  44,  76, 108},
    {196, 236, 244, 172,  92,  12,  20,  52},
    {164, 228, 252, 204,  60,  28,   4,  84},
    {132, 220, 188, 156, 100,  68,  36, 124},
};
// clang-format on

constexpr const DiffusionKernel& dithKernel(uint32_t method) {
  return DIFFUSION_KERNELS[method - DITH_FLOYD_STEINBERG];
}

}  // namespace zokap
