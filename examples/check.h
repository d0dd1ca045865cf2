/* What every example does with a result: a negative one is an error and ends the program, a positive one is a warning
 * worth a line, and vekResultOk passes in silence. */
#ifndef EXAMPLES_CHECK_H
#define EXAMPLES_CHECK_H

#include <stdio.h>
#include <stdlib.h>

#define CHECK(call)                                                                               \
  do {                                                                                            \
    const int result_ = (call);                                                                   \
    if (result_ != 0) fprintf(stderr, "%s:%d: %s gave %d\n", __FILE__, __LINE__, #call, result_); \
    if (result_ < 0) exit(EXIT_FAILURE);                                                          \
  } while (0)

/* Ends the program when an example's own check of the numbers fails. */
#define EXPECT(condition)                                                      \
  do {                                                                         \
    if (!(condition)) {                                                        \
      fprintf(stderr, "%s:%d: expected %s\n", __FILE__, __LINE__, #condition); \
      exit(EXIT_FAILURE);                                                      \
    }                                                                          \
  } while (0)

#endif
