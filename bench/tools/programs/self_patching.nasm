; self_patching.nasm: a program whose code changes itself all the time. Each
; round of its loop stores into the immediates of instructions it then runs:
; a word store and a byte add into the instruction right after the store, in
; the same run of straight-line code, and a store into a routine it calls.
; 1,000,000 rounds, then it prints its checksum as four hexadecimal digits and
; a line feed (through DOS function 2) and ends with status 0.
        cpu     8086
        org     100h

ROUNDS_HIGH equ 100         ; 100 times 10,000 rounds
ROUNDS_LOW  equ 10000

start:  xor     si, si              ; the checksum
        mov     bp, ROUNDS_HIGH
outer:  mov     cx, ROUNDS_LOW
round:  mov     [cs:word_patch + 1], si
word_patch:
        mov     ax, 0               ; its immediate: the checksum just stored
        add     si, ax
        inc     si
        add     byte [cs:byte_patch + 1], 3
byte_patch:
        mov     bl, 0               ; its immediate grows by 3 each round
        xor     bh, bh
        add     si, bx
        mov     [cs:routine_patch + 1], cx
        call    routine
        add     si, dx
        loop    round
        dec     bp
        jnz     outer

        mov     cx, 4               ; four hexadecimal digits, the highest first
digit:  push    cx
        mov     cl, 4
        rol     si, cl
        mov     dx, si
        and     dl, 0Fh
        add     dl, '0'
        cmp     dl, '9'
        jbe     put
        add     dl, 'A' - '9' - 1
put:    mov     ah, 2
        int     21h
        pop     cx
        loop    digit
        mov     dl, 10
        mov     ah, 2
        int     21h
        mov     ax, 4C00h
        int     21h

; Leaves in DX its immediate, which the round has just set to CX, less 1.
routine:
routine_patch:
        mov     dx, 0
        dec     dx
        ret
