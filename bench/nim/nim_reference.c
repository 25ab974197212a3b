/* Straightforward C version of the nimbench search, the yardstick of
 * bench.sh: the heaps 9, 8, 7, an exhaustive recursive solve that tries the
 * moves heap by heap and take by take and stops at the first winning one,
 * and the output "%1u%1u%1c". Compiled with plain gcc -O2. */
#include <stdio.h>

#define HEAP_COUNT 3
#define MAX_TAKE 3

short heaps[HEAP_COUNT];
short move_heap;
short move_count;

short solve(short side, short *heap_out, short *count_out)
{
    int nonempty = 0;
    int total = 0;
    int last = 0;
    int j, k;
    short result;

    for (j = 0; j < HEAP_COUNT; j++) {
        if (heaps[j] > 0) {
            nonempty++;
            total += heaps[j];
            last = j;
        }
    }
    if (nonempty > 1 || total > 1) {
        for (j = 0; j < HEAP_COUNT; j++) {
            for (k = 1; k <= MAX_TAKE; k++) {
                if (heaps[j] < k)
                    break;
                heaps[j] -= k;
                result = solve(-side, heap_out, count_out);
                heaps[j] += k;
                if (result == side) {
                    *heap_out = j;
                    *count_out = k;
                    return side;
                }
            }
        }
    }
    *heap_out = last;
    *count_out = 1;
    return -side;
}

int main(void)
{
    short result;

    heaps[0] = 9;
    heaps[1] = 8;
    heaps[2] = 7;
    result = solve(1, &move_heap, &move_count);
    printf("%1u%1u%1c", (unsigned)move_heap, (unsigned)move_count, result > 0 ? '+' : '-');
    return 0;
}
