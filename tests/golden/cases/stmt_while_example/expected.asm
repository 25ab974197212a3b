        code    segment
        assume  CS:code
        org     100H
@00001: mov     DX,CS
        add     DX,4096
        mov     DS,DX
        add     DX,4096
        mov     SS,DX
        jmp     @00002
        
@00002: push    BP
        mov     BP,SP
        sub     SP,00002
        mov     AL,1
        or      AL,AL
        jnz     @00003
        jmp     @00004
@00003: nop
@00004: nop
        mov     AL,1
        or      AL,AL
        jnz     @00005
        jmp     @00006
@00005: nop
@00006: nop
@00007: nop
        mov     BL,10
        mov     AL,SS:[BP-2]
        xor     CL,CL
        cmp     AL,BL
        jae     @00008
        mov     CL,1
@00008: mov     AL,CL
        or      AL,AL
        jnz     @00009
        jmp     @00010
@00009: nop
        mov     AL,SS:[BP-2]
        inc     AL
        mov     SS:[BP-2],AL
        jmp     @00007
@00010: nop
        mov     SP,BP
        pop     BP
        mov     AX,4C00H
        int     21H
        code    ends
        end     @00001
