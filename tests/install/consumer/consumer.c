/* Reaches both libraries: the allocation is libvekcore's. */
#include <veks.h>

int main(void) {
  float* x = veksMalloc_32f(100);
  const int ok = veksSet_32f(2, x, 100) == vekResultOk && veksAdd_32f_I(x, x, 100) == vekResultOk && x[99] == 4;
  veksFree(x);
  return !ok;
}
