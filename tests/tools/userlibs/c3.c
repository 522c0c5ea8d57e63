/* The user library "c3.dll" of the library-call tests, found as
 * "libc3.so". */
int which(void) { return 3; }
