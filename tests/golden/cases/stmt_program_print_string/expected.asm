        code    segment
        assume  CS:code
        org     100H
@00001: mov     DX,CS
        add     DX,4096
        mov     DS,DX
        add     DX,4096
        mov     SS,DX
        jmp     @00010
        
@00002: push    BP
        mov     BP,SP
        sub     SP,00000
        mov DL,SS:[BP+4]
        mov AH,2
        int 21H
        mov     SP,BP
        pop     BP
        retn    2
        
@00003: push    BP
        mov     BP,SP
        sub     SP,00002
        mov     AL,0
        xor     AH,AH
        mov     SS:[BP-2],AX
@00004: nop
        mov     AL,1
        or      AL,AL
        jnz     @00005
        jmp     @00009
@00005: nop
        mov     BX,SS:[BP-2]
        les     DI,SS:[BP+4]
        add     DI,BX
        mov     BL,0
        mov     AL,ES:[DI]
        xor     CL,CL
        cmp     AL,BL
        jne     @00006
        mov     CL,1
@00006: mov     AL,CL
        or      AL,AL
        jnz     @00007
        jmp     @00008
@00007: nop
        jmp     @00009
@00008: nop
        mov     BX,SS:[BP-2]
        les     DI,SS:[BP+4]
        add     DI,BX
        mov     AL,ES:[DI]
        push    AX
        call    near ptr @00002
        mov     AX,SS:[BP-2]
        inc     AX
        mov     SS:[BP-2],AX
        jmp     @00004
@00009: nop
        mov     AL,10
        push    AX
        call    near ptr @00002
        mov     SP,BP
        pop     BP
        retn    4
        
@00010: push    BP
        mov     BP,SP
        sub     SP,00000
        mov     AX,offset @65535 + 0
        mov     DX,CS
        push    DX
        push    AX
        call    near ptr @00003
        mov     AX,offset @65535 + 13
        mov     DX,CS
        push    DX
        push    AX
        call    near ptr @00003
        mov     SP,BP
        pop     BP
        mov     AX,4C00H
        int     21H
@65535: db      "Hello, world",0
        db      "and goodbye",0
        code    ends
        end     @00001
