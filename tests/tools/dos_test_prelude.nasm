; The head of the small DOS programs the emulator's tests run (the C++ tests
; of tests/tools and the engine's of tests/wasm): a .COM at 100h that jumps
; to `start`, which the test's code follows, with `report` (writes the carry
; flag as 0 or 1, a blank, AX in hex and a blank, keeping every register),
; `hex4` (AX as four hex digits) and the macros `dos FUNCTION` and
; `exit CODE`.
bits 16
cpu 8086
org 0x100
        jmp start
; Writes the carry flag as 0 or 1, a blank, AX in hex and a blank; keeps
; every register.
report: push dx
        push ax
        mov dl, '0'
        adc dl, 0
        mov ah, 2
        int 0x21
        mov dl, ' '
        int 0x21
        pop ax
        push ax
        call hex4
        mov dl, ' '
        mov ah, 2
        int 0x21
        pop ax
        pop dx
        ret
; Writes AX as four hex digits; keeps every register.
hex4:   push ax
        push bx
        push cx
        push dx
        mov bx, ax
        mov ch, 4
.digit: mov cl, 4
        rol bx, cl
        mov dl, bl
        and dl, 0x0F
        add dl, '0'
        cmp dl, '9'
        jbe .out
        add dl, 7
.out:   mov ah, 2
        int 0x21
        dec ch
        jnz .digit
        pop dx
        pop cx
        pop bx
        pop ax
        ret
%macro dos 1
        mov ah, %1
        int 0x21
%endmacro
%macro exit 1
        mov ax, 0x4C00 + %1
        int 0x21
%endmacro
start:
