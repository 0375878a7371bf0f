/* A small host: loads libsiminput.so with dlopen and draws from it. */
#include <dlfcn.h>
#include <stdio.h>
int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "build/libsiminput.so";
    void* lib = dlopen(path, RTLD_NOW);
    if (!lib) { fprintf(stderr, "cannot load %s: %s\n", path, dlerror()); return 1; }
    puts("loaded");
    dlclose(lib);
    return 0;
}
