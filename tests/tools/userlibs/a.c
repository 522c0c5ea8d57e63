/* The user library "a.dll" of the library-call tests: functions of every C
 * type a program can pass and receive, texts, structures, library variables,
 * errors reported through the error call-back, and a command started. Built
 * as the porting rules ask: structures packed, pointers 8 bytes wide. Each
 * function keeps what it received in the seen_ variables, which the tests
 * read back. */
#include <pthread.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#pragma pack(1)

typedef struct {
    double re, im;
} cplx;

/* Set by the program's binding: the error entry. */
void (*CorvaneError)(int code, const char* text);

int which(void) { return 1; }

/* Scalars, vectors and matrices of each C type: by value the function
 * returns what it got; by address it keeps it and writes 2x + 1 back; a
 * vector gets i + 1 added to element i, a matrix row i, column j gets
 * 10 i + j; both return the sum of what they got (matrix rows weighted by
 * the row number, from 1). */
#define TYPES(X)                                                        \
    X(schar, signed char) X(uchar, unsigned char) X(short, short)       \
    X(ushort, unsigned short) X(int, int) X(uint, unsigned int)         \
    X(float, float) X(double, double)

#define DEFINE(name, T)                                                 \
    T seen_##name;                                                      \
    double by_##name(T x) {                                             \
        seen_##name = x;                                                \
        return (double)x;                                               \
    }                                                                   \
    void at_##name(T* p) {                                              \
        seen_##name = *p;                                               \
        *p = (T)(*p * 2 + 1);                                           \
    }                                                                   \
    double vec_##name(T* p, int n) {                                    \
        double s = 0;                                                   \
        for (int i = 0; i < n; ++i) {                                   \
            s += p[i];                                                  \
            p[i] = (T)(p[i] + i + 1);                                   \
        }                                                               \
        return s;                                                       \
    }                                                                   \
    double mat_##name(T** rows, int r, int c) {                         \
        double s = 0;                                                   \
        for (int i = 0; i < r; ++i)                                     \
            for (int j = 0; j < c; ++j) {                               \
                s += rows[i][j] * (i + 1);                              \
                rows[i][j] = (T)(rows[i][j] + 10 * i + j);              \
            }                                                           \
        return s;                                                       \
    }                                                                   \
    T ret_##name(double x) { return (T)x; }

TYPES(DEFINE)

double seen_re, seen_im;

double by_complex(cplx z) {
    seen_re = z.re;
    seen_im = z.im;
    return z.re - z.im;
}

void at_complex(cplx* z) {
    z->re += 1;
    z->im -= 1;
}

cplx ret_complex(double re, double im) {
    cplx z = {re, im};
    return z;
}

int void_calls;
void ret_void(void) { ++void_calls; }

void* ret_pointer(void) { return &seen_int; }

/* The raw bytes of the first element, for arrays passed as they hold. */
unsigned char seen_bytes[8];
void raw_bytes(unsigned char* p) { memcpy(seen_bytes, p, 8); }

/* One variable passed twice: 1 when both addresses are the same. */
int same_address, two_ints_calls;
void two_ints(int* a, unsigned int* b) {
    ++two_ints_calls;
    same_address = (void*)a == (void*)b;
    *a += 5;
}

/* Five arguments of mixed types, to see that each arrives in its place. */
double mixed(signed char a, double b, unsigned short c, float d, int e) { return a + b * 10 + c * 100 + d * 1000 + e * 10000; }

/* --- texts ------------------------------------------------------------- */

int text_upper(char* s) {
    int n = 0;
    for (; s[n]; ++n)
        if (s[n] >= 'a' && s[n] <= 'z') s[n] = (char)(s[n] - 'a' + 'A');
    return n;
}

void text_cut(char* s) {
    if (s[0] && s[1]) s[2] = 0;
}

/* Writes over the NUL that ends the text, which the porting rules allow
 * only as far as the text's length. */
void text_clobber(char* s) { s[strlen(s)] = 'X'; }

int text_table(char** t, int n) {
    int total = 0;
    for (int i = 0; i < n; ++i) {
        if (t[i][0] >= 'a' && t[i][0] <= 'z') t[i][0] = (char)(t[i][0] - 'a' + 'A');
        total += (int)strlen(t[i]);
    }
    return total;
}

/* Runs a command as a library starts one, by system(); its status. */
int run_command(const char* command) { return system(command); }

/* --- library variables -------------------------------------------------- */

int lib_count = 7;
unsigned char lib_byte = 200;
double lib_value = 0;
cplx lib_complex = {1, -1};

double _under(double x) { return x + 1; }

/* --- structures ---------------------------------------------------------- */

struct S1 {
    char c;
    int i;
    double d;
};

int s1_layout(void) { return (int)(sizeof(struct S1) * 10000 + offsetof(struct S1, i) * 100 + offsetof(struct S1, d)); }

double s1_use(struct S1* s) {
    double r = s->c + s->i + s->d;
    s->c = (char)(s->c + 1);
    s->i *= 2;
    s->d /= 2;
    return r;
}

struct S2 {
    int n;
    double* p;
    int tail;
};

int s2_layout(void) {
    return (int)(sizeof(struct S2) * 10000 + offsetof(struct S2, p) * 100 + offsetof(struct S2, tail));
}

double s2_use(struct S2* s) {
    double t = 0;
    for (int i = 0; i < s->n; ++i) {
        t += s->p[i];
        s->p[i] *= 10;
    }
    s->tail = 99;
    return t;
}

static double elsewhere[4];

/* Puts another array in place of the program's. */
void s2_replace(struct S2* s, int* after) {
    s->p = elsewhere;
    *after = 7;
}

struct S3 {
    char name[8];
    int x;
};

/* 1 when the name arrived as "abc" and five NULs. */
int s3_use(struct S3* s) {
    static const char expected[8] = {'a', 'b', 'c', 0, 0, 0, 0, 0};
    int fine = memcmp(s->name, expected, 8) == 0 && s->x == 5;
    memcpy(s->name, "xyz", 4);
    s->x = 42;
    return fine;
}

struct S4 {
    double m[2][3];
};

double s4_use(struct S4* s) {
    double t = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            t += s->m[i][j] * (10 * i + j + 1);
            s->m[i][j] += 100 * i + j;
        }
    return t;
}

/* A short vector inline (4 elements, 8 bytes) and a boolean by value. */
struct S5 {
    short v[4];
    unsigned char flag;
};

int s5_use(struct S5* s) {
    int t = 0;
    for (int i = 0; i < 4; ++i) {
        t += s->v[i];
        s->v[i] = (short)(-s->v[i]);
    }
    s->flag = 1;
    return t;
}

/* --- errors --------------------------------------------------------------- */

double fail40(int* x) {
    char text[64];
    snprintf(text, sizeof text, "bad value %d", *x);
    *x = 999;
    if (CorvaneError) CorvaneError(40, text);
    return 1.0;
}

double fail2(int* x) {
    *x = 77;
    if (CorvaneError) CorvaneError(2, "ignored text");
    return 5.0;
}

double fail_long(void) {
    static char text[3000];
    memset(text, 'e', sizeof text - 1);
    if (CorvaneError) CorvaneError(50, text);
    return 0;
}

static void* report(void* unused) {
    (void)unused;
    if (CorvaneError) CorvaneError(40, "from a thread");
    return NULL;
}

void fail_from_thread(void) {
    pthread_t t;
    if (pthread_create(&t, NULL, report, NULL) == 0) pthread_join(t, NULL);
}

/* Takes a function of the library by its address and calls it. */
double apply(double (*f)(double), double x) { return f(x); }
