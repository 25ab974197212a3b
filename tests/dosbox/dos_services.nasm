; The DOS services dosrun serves, each call's result written to standard
; output as the carry flag (0 or 1) and AX in hex, one line each; run under
; dosrun and under DOSBox, the two must print the same and leave the same
; DATA.BIN. Every byte value goes through functions 02h, 40h and 09h, so a
; redirect that changed a byte would show.
;
; Left out because DOSBox 0.74 answers them otherwise than DOS, while dosrun
; answers as DOS does: open with access mode 3 (DOSBox: AX = 5 access
; denied; DOS: 0Ch invalid access mode), seek with origin 3 (DOSBox: 6
; invalid handle; DOS: 1 invalid function), and the OEM number of function
; 30h (DOSBox: BH = 0; dosrun: FFh).
bits 16
cpu 8086
org 0x100
        jmp start
; Writes the carry flag as 0 or 1, a blank, AX in hex and a line end; keeps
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
        mov dl, 13
        mov ah, 2
        int 0x21
        mov dl, 10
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
%macro open 2
        mov dx, %1
        mov ax, 0x3D00 + %2
        int 0x21
        call report
%endmacro

start:
; Every byte through function 02h, function 40h, and all but "$" through 09h.
        mov di, bytes
        xor al, al
.fill:  stosb
        inc al
        jnz .fill
        mov byte [bytes + 256], '$'
        xor dl, dl
.each:  dos 2
        inc dl
        jnz .each
        mov bx, 1
        mov cx, 256
        mov dx, bytes
        dos 0x40
        call report
        mov byte [bytes + '$'], ' '
        mov dx, bytes
        dos 9
; A file created, written, read back through every seek origin, closed.
        mov dx, data
        xor cx, cx
        dos 0x3C
        call report
        mov bx, ax
        mov dx, text
        mov cx, text_end - text
        dos 0x40
        call report
        mov ax, 0x4200
        xor cx, cx
        mov dx, 2
        int 0x21
        call report
        mov dx, buffer
        mov cx, 3
        dos 0x3F
        call report
        mov ax, 0x4201
        mov cx, 0xFFFF
        mov dx, 0xFFFE          ; back 2 from the current position
        int 0x21
        call report
        mov ax, 0x4202
        xor cx, cx
        xor dx, dx
        int 0x21
        call report
        mov dx, buffer
        mov cx, 10
        dos 0x3F                ; at the end: nothing
        call report
        mov ax, 0x4200
        mov cx, 1
        xor dx, dx
        int 0x21                ; beyond the end: allowed
        call report
        mov ax, dx
        call hex4
        dos 0x3E
        call report
        dos 0x3E                ; closed already
        call report
; Opening: access modes, missing files and directories.
        open data, 0            ; read only
        mov bx, ax
        mov dx, buffer
        mov cx, 1
        dos 0x40                ; writing is denied
        call report
        open data, 1            ; write only
        mov bx, ax
        mov dx, buffer
        mov cx, 1
        dos 0x3F                ; reading is denied
        call report
        mov dx, zed
        mov cx, 1
        dos 0x40                ; "Z" over the first byte
        call report
        dos 0x3E
        call report
        open missing, 0
        open no_dir, 0
        mov dx, no_dir
        xor cx, cx
        dos 0x3C                ; create in a missing directory
        call report
; Bad handles.
        mov bx, 99
        mov cx, 1
        mov dx, buffer
        dos 0x3F
        call report
        mov bx, 7
        dos 0x40
        call report
        mov bx, 19
        dos 0x3E
        call report
; The version (BL and CX: the serial number, 0).
        dos 0x30
        call report
        mov ax, bx
        mov ah, 0
        call hex4
        mov ax, cx
        call hex4
        mov ax, 0x4C07
        int 0x21

data:    db 'DATA.BIN', 0
missing: db 'NOPE.TXT', 0
no_dir:  db 'NODIR\X.TXT', 0
zed:     db 'Z'
text:    db 'hello, DOS'
text_end:
buffer:  times 16 db 0
bytes:
