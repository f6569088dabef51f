/* Counts the models of "exactly one of 1, 2, 3" through IPASIR, by blocking each model found,
 * then asks under assumptions. Exits 1 if an answer is not the expected. */
#include <kindsat/ipasir.h>

#include <stdio.h>

static void clause3(void* solver, int a, int b, int c) {
    ipasir_add(solver, a);
    ipasir_add(solver, b);
    if (c != 0) ipasir_add(solver, c);
    ipasir_add(solver, 0);
}

int main(void) {
    void* solver = ipasir_init();
    int models = 0, ok = 1;
    printf("%s\n", ipasir_signature());
    clause3(solver, 1, 2, 3);
    clause3(solver, -1, -2, 0);
    clause3(solver, -1, -3, 0);
    clause3(solver, -2, -3, 0);

    /* Assumptions hold for one solve: with 1 and 2 false, 3 must be true. */
    ipasir_assume(solver, -1);
    ipasir_assume(solver, -2);
    ok = ok && ipasir_solve(solver) == 10 && ipasir_val(solver, 3) == 3;
    /* All three false cannot be: the proof needs every one of the assumptions. */
    ipasir_assume(solver, -1);
    ipasir_assume(solver, -2);
    ipasir_assume(solver, -3);
    ok = ok && ipasir_solve(solver) == 20;
    ok = ok && ipasir_failed(solver, -1) && ipasir_failed(solver, -2) && ipasir_failed(solver, -3);

    while (ipasir_solve(solver) == 10) {
        int x;
        models++;
        printf("model:");
        for (x = 1; x <= 3; x++) printf(" %d", ipasir_val(solver, x));
        printf("\n");
        for (x = 1; x <= 3; x++) ipasir_add(solver, -ipasir_val(solver, x));
        ipasir_add(solver, 0);
    }
    printf("%d models\n", models);
    ipasir_release(solver);
    if (!ok || models != 3) {
        printf("unexpected answer\n");
        return 1;
    }
    return 0;
}
