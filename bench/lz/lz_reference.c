/* Straightforward C version of lzbench, the yardstick of bench.sh and of the
 * tests: the same compressor and stream, with the plain search that compares
 * every candidate byte by byte in increasing order. Usage: lz_reference OUT IN.
 * Compiled with plain gcc -O2. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define BLOCK_SIZE 2048
#define SLIDE_AT 18432
#define LOOKAHEAD 34
#define MIN_MATCH 3
#define MAX_MATCH 34
#define MIN_DIST 3
#define MAX_DIST 16386
#define MAX_RUN 16

unsigned char window[32768];
unsigned short in_len, cur_pos, lit_start;
unsigned char out_buffer[4096];
unsigned short out_len;
/* Bits wait here from the top down. bit_pos is the highest free bit, so 15 means nothing is
   waiting. */
unsigned short bit_acc;
short bit_pos = 15;
FILE *output, *input;

/* The value must fit in count bits, because a stray high bit would be added into bits already
   waiting. */
static void put_bits(unsigned value, int count)
{
    if (count > 8) {
        put_bits(value >> 8, count - 8);
        value &= 255;
        count = 8;
    }
    if (bit_pos < 8) {
        out_buffer[out_len++] = (unsigned char)(bit_acc >> 8);
        bit_acc = (unsigned short)((bit_acc & 255) << 8);
        bit_pos += 8;
    }
    /* With nothing waiting, a single one bit is shifted by 15 to give 0x8000, and bit_pos drops to
       14. */
    bit_acc = (unsigned short)(bit_acc + (value << (bit_pos - count + 1)));
    bit_pos -= count;
}

static void put_literals(void)
{
    int k;
    for (k = lit_start; k < cur_pos; k++)
        put_bits(0, 1);
    put_bits(1, 1);
    for (k = lit_start; k < cur_pos; k++)
        put_bits(window[k], 8);
    lit_start = cur_pos;
}

static void write_out(int count)
{
    if (fwrite(out_buffer, 1, (size_t)count, output) != (size_t)count) {
        fprintf(stderr, "lz_reference: write failed\n");
        exit(1);
    }
}

static void compress(void)
{
    for (;;) {
        int i, j, first, best_len, best_pos;
        size_t got;

        if (out_len >= BLOCK_SIZE) {
            write_out(BLOCK_SIZE);
            putchar('.');
            memmove(out_buffer, out_buffer + BLOCK_SIZE, out_len - BLOCK_SIZE);
            out_len -= BLOCK_SIZE;
        }
        /* Positions are window offsets, so all three move down with the data. At least 16384 bytes
           of history remain behind cur_pos. */
        if (cur_pos >= SLIDE_AT) {
            memmove(window, window + BLOCK_SIZE, in_len - BLOCK_SIZE);
            in_len -= BLOCK_SIZE;
            cur_pos -= BLOCK_SIZE;
            lit_start -= BLOCK_SIZE;
        }
        /* Refilling this early lets a match reach its full 34 bytes unless the input is ending. */
        if (cur_pos + LOOKAHEAD >= in_len) {
            got = fread(window + in_len, 1, BLOCK_SIZE, input);
            if (ferror(input)) {
                fprintf(stderr, "lz_reference: read failed\n");
                exit(1);
            }
            in_len += (unsigned short)got;
        }
        if (cur_pos >= in_len)
            break;

        best_len = 0;
        best_pos = 0;
        first = cur_pos > MAX_DIST ? cur_pos - MAX_DIST : 0;
        for (i = first; i <= cur_pos - MIN_DIST; i++) {
            j = 0;
            /* Stopping at cur_pos keeps a copy out of the bytes it encodes, so distance 3 allows
               length 3 at most. */
            while (j < MAX_MATCH && i + j < cur_pos && cur_pos + j < in_len &&
                   window[cur_pos + j] == window[i + j])
                j++;
            /* Accepting equal lengths lets the later, nearer candidate win a tie. */
            if (j >= best_len) {
                best_len = j;
                best_pos = i;
            }
        }

        /* cur_pos has not advanced yet, so a run is flushed at exactly 16 bytes and never grows
           longer. */
        if (lit_start < cur_pos && (best_len >= MIN_MATCH || cur_pos - lit_start > MAX_RUN - 1))
            put_literals();
        if (best_len >= MIN_MATCH) {
            put_bits(1, 1);
            put_bits((unsigned)(best_len - MIN_MATCH), 5);
            /* Length 5 at distance 10 is stored as 2 and 7. The largest values, 31 and 16383, just
               fill their fields. */
            put_bits((unsigned)(cur_pos - best_pos - MIN_DIST), 14);
            cur_pos += best_len;
            lit_start = cur_pos;
        } else {
            cur_pos++;
        }
    }
    if (lit_start < cur_pos)
        put_literals();
    /* Sixteen zero bits push out every waiting bit. With 3 waiting, one byte leaves, padded by 5
       zeros, and the surplus zeros stay behind unwritten. */
    if (bit_pos < 15)
        put_bits(0, 16);
    if (out_len > 0)
        write_out(out_len);
}

int main(int argc, char **argv)
{
    if (argc < 3)
        return 1;
    input = fopen(argv[2], "rb");
    if (!input) {
        fprintf(stderr, "lz_reference: cannot open %s\n", argv[2]);
        return 1;
    }
    output = fopen(argv[1], "wb");
    if (!output) {
        fprintf(stderr, "lz_reference: cannot create %s\n", argv[1]);
        return 1;
    }
    compress();
    fclose(input);
    /* Buffered data may reach the file only at this close, so a write error can first show here. */
    if (fclose(output) != 0) {
        fprintf(stderr, "lz_reference: write failed\n");
        return 1;
    }
    return 0;
}
