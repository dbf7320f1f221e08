/*
 * Calls fltLoad with a null request and prints the answer; the exit status is 0 unless printing
 * fails.
 */
#include <stdio.h>
#include <zokap/filter.h>

int main(void) { return printf("answer %d\n", (int)fltLoad(NULL)) < 0; }
