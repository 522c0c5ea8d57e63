/* The call-back side of "a.dll": functions that take a program function
 * and call it back in the forms a library does (scalars of each kind, a
 * structure, an array with its length, texts and values written back,
 * recursion through the program, loops, another thread, a kept pointer).
 * Each counts what it did after the call-back returned, so the tests can
 * tell an abandoned call from a finished one. */
#include <pthread.h>
#include <stddef.h>
#include <string.h>

#pragma pack(1)

/* Calls made, and calls that went on past their call-back. */
int back_calls, back_after;

/* A double, then an int after it. */
double back_double_int(double (*f)(double, int), double x, int n) {
    ++back_calls;
    double r = f(x, n);
    ++back_after;
    return r;
}

typedef struct {
    int a, b, c;
} three;

/* A structure of three ints, then a double: f(&{1, 2, 3}, y). */
double back_struct(double (*f)(three*, double), double y) {
    three s = {1, 2, 3};
    ++back_calls;
    double r = f(&s, y);
    ++back_after;
    return r;
}

/* A vector whose length is the argument before it: f(n, v) with v =
 * 1 .. n, twice, with lengths 4 and then 2; answers the sum of what came
 * back plus 1000 times the vector's first element afterwards. */
double back_vector(double (*f)(int, double*)) {
    double v[4] = {1, 2, 3, 4};
    ++back_calls;
    double r = f(4, v) + f(2, v);
    ++back_after;
    return r + 1000 * v[0];
}

/* Values the program writes back: a text into 5 bytes, an int. */
char back_text[5];
int back_int;
void back_write(void (*f)(char*, int*), const char* start) {
    memset(back_text, '#', sizeof back_text);
    memcpy(back_text, start, strlen(start) < 5 ? strlen(start) : 5);
    back_int = 7;
    ++back_calls;
    f(back_text, &back_int);
    ++back_after;
}

/* An int result. */
int back_int_result(int (*f)(double), double x) {
    ++back_calls;
    int r = f(x);
    ++back_after;
    return r;
}

/* Program -> library -> program: the program's function may call this
 * again from inside the call-back. */
int back_depth, back_deepest;
double back_recurse(double (*f)(double), double x) {
    ++back_calls;
    ++back_depth;
    if (back_depth > back_deepest) back_deepest = back_depth;
    double r = f(x);
    --back_depth;
    ++back_after;
    return r;
}

/* A loop of call-backs. */
int back_loops;
double back_loop(double (*f)(double), int n) {
    double s = 0;
    ++back_calls;
    for (int i = 0; i < n; ++i) {
        s += f(i);
        ++back_loops;
    }
    ++back_after;
    return s;
}

/* The call-back kept for later, and called from another thread. */
double (*back_kept)(double);
double back_keep(double (*f)(double)) {
    back_kept = f;
    return f(1);
}

double back_thread_result = -1;
static void* back_thread(void* f) {
    back_thread_result = ((double (*)(double))f)(2);
    return NULL;
}

double back_from_thread(double (*f)(double)) {
    pthread_t t;
    back_thread_result = -1;
    ++back_calls;
    if (pthread_create(&t, NULL, back_thread, (void*)f) == 0) pthread_join(t, NULL);
    ++back_after;
    return back_thread_result;
}

/* Reports an error first, then calls back: the call-back must not run. */
extern void (*CorvaneError)(int code, const char* text);
double back_after_error(double (*f)(double)) {
    ++back_calls;
    if (CorvaneError) CorvaneError(45, "reported first");
    double r = f(3);
    ++back_after;
    return r;
}

/* An int passed by address, converted in place for the call, beside a
 * call-back: the library adds the call-back's value to it. */
void back_with_arg(double (*f)(double), int* p) {
    ++back_calls;
    *p += (int)f(*p);
    ++back_after;
}

/* A matrix of 2 rows and 3 columns, its sizes the arguments before it:
 * answers f's value plus 1000 times the last element afterwards. */
double back_matrix(double (*f)(int, int, double**)) {
    double m[2][3] = {{1, 2, 3}, {4, 5, 6}};
    double* rows[2] = {m[0], m[1]};
    ++back_calls;
    double r = f(2, 3, rows);
    ++back_after;
    return r + 1000 * m[1][2];
}
