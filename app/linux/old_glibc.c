/* The portable program loads on glibc 2.17 and later (RHEL 7 and 8, Ubuntu
 * 18.04): glibc 2.27 and 2.29 gave exp, log, pow and their float versions
 * new symbol versions (new code, errors no longer reported the SVID way),
 * and a program linked against a newer glibc asks for those. Every call in
 * the program and its static libraries is routed here (-Wl,--wrap=NAME) and
 * on to the versions every x86-64 glibc has had since its first release,
 * which every later glibc keeps. */
#if defined(__linux__)
#include <features.h>
#endif
#if defined(__x86_64__) && defined(__GLIBC__)

#define FIRST_VERSION(name) __asm__(".symver first_" #name ", " #name "@GLIBC_2.2.5")

double first_exp(double);
double first_log(double);
double first_pow(double, double);
float first_expf(float);
float first_logf(float);
float first_powf(float, float);
FIRST_VERSION(exp);
FIRST_VERSION(log);
FIRST_VERSION(pow);
FIRST_VERSION(expf);
FIRST_VERSION(logf);
FIRST_VERSION(powf);

double __wrap_exp(double x) { return first_exp(x); }
double __wrap_log(double x) { return first_log(x); }
double __wrap_pow(double x, double y) { return first_pow(x, y); }
float __wrap_expf(float x) { return first_expf(x); }
float __wrap_logf(float x) { return first_logf(x); }
float __wrap_powf(float x, float y) { return first_powf(x, y); }

#endif
