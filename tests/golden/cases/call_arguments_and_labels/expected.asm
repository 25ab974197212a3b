        code    segment
        assume  CS:code
        org     100H
@00001: mov     DX,CS
        add     DX,4096
        mov     DS,DX
        add     DX,4096
        mov     SS,DX
        jmp     @00009
        
@00002: push    BP
        mov     BP,SP
        sub     SP,00000
        mov     AL,SS:[BP+4]
        mov     SP,BP
        pop     BP
        retn    2
        mov     SP,BP
        pop     BP
        retn    2
        
@00003: push    BP
        mov     BP,SP
        sub     SP,00000
        mov     AX,SS:[BP+4]
        push    AX
        mov     AX,4
        add     AX,BP
        mov     DX,SS
        push    DX
        push    AX
        call    near ptr @00004
        push    AX
        mov     AL,1
        push    AX
        call    near ptr @00002
        mov     BL,AL
        xor     BH,BH
        pop     AX
        add     AX,BX
        mov     SP,BP
        pop     BP
        retn    2
        mov     SP,BP
        pop     BP
        retn    2
        
@00004: push    BP
        mov     BP,SP
        sub     SP,00000
        les     DI,SS:[BP+4]
        mov     BX,ES:[DI]
        mov     AX,SS:[BP+8]
        add     AX,BX
        mov     SP,BP
        pop     BP
        retn    6
        mov     SP,BP
        pop     BP
        retn    6
        
@00005: push    BP
        mov     BP,SP
        sub     SP,00000
        mov     BL,0
        xor     BH,BH
        mov     AX,SS:[BP+4]
        xor     CL,CL
        cmp     AX,BX
        jne     @00006
        mov     CL,1
@00006: mov     AL,CL
        or      AL,AL
        jnz     @00007
        jmp     @00008
@00007: nop
        mov     AL,1
        xor     AH,AH
        mov     SP,BP
        pop     BP
        retn    2
@00008: nop
        mov     BL,1
        xor     BH,BH
        mov     AX,SS:[BP+4]
        sub     AX,BX
        push    AX
        call    near ptr @00005
        mov     BX,AX
        mov     AX,SS:[BP+4]
        mul     BX
        mov     SP,BP
        pop     BP
        retn    2
        mov     SP,BP
        pop     BP
        retn    2
        
@00009: push    BP
        mov     BP,SP
        sub     SP,00000
        mov     AX,DS:[0]
        push    AX
        mov     AX,2
        mov     DX,DS
        push    DX
        push    AX
        call    near ptr @00004
        mov     DS:[0],AX
        mov     AL,2
        push    AX
        call    near ptr @00002
        mov     AL,3
        xor     AH,AH
        push    AX
        call    near ptr @00003
        mov     DS:[2],AX
        mov     SP,BP
        pop     BP
        mov     AX,4C00H
        int     21H
        code    ends
        end     @00001
