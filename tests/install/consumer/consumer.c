/* Calls into both libraries: vekMalloc and vekFree are libvekcore's, the arithmetic is libveks's. */
#include <vekcore.h>
#include <veks.h>

int main(void) {
  float* x = vekMalloc(100 * (int)sizeof(float));
  const int ok = x && veksSet_32f(2, x, 100) == vekResultOk && veksAdd_32f_I(x, x, 100) == vekResultOk && x[99] == 4;
  vekFree(x);
  return !ok;
}
