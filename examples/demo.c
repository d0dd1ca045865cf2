/* Adds two vectors. */
#include <stdio.h>
#include <veks.h>

int main(void) {
  const float a[] = {1, 2, 3}, b[] = {10, 20, 30};
  float sum[3];
  if (veksAdd_32f(a, b, sum, 3) != vekResultOk) return 1;
  printf("%s: %g %g %g\n", veksGetLibVersion()->productName, sum[0], sum[1], sum[2]);
  return 0;
}
