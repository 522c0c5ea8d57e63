/* The user library "b.dll" of the library-call tests, found as "b.so". */
int which(void) { return 2; }

double b_add(double a, double b) { return a + b; }
