        code    segment
        assume  CS:code
        org     100H
@00001: mov     DX,CS
        add     DX,4096
        mov     DS,DX
        add     DX,4096
        mov     SS,DX
        jmp     @00003
        
@00002: push    BP
        mov     BP,SP
        sub     SP,00004
        mov     BL,3
        xor     BH,BH
        shl     BX,1
        les     DI,SS:[BP+10]
        add     DI,BX
        mov     AX,ES:[DI]
        mov     SS:[BP-2],AX
        mov     BX,SS:[BP+4]
        shl     BX,1
        les     DI,SS:[BP+10]
        add     DI,BX
        mov     AX,ES:[DI]
        mov     SS:[BP-2],AX
        mov     BL,1
        xor     BH,BH
        shl     BX,1
        shl     BX,1
        les     DI,SS:[BP+6]
        add     DI,BX
        mov     BL,2
        xor     BH,BH
        les     DI,ES:[DI]
        add     DI,BX
        mov     AL,ES:[DI]
        mov     SS:[BP-4],AL
        mov     AX,SS:[BP-2]
        mov     SP,BP
        pop     BP
        retn    10
        mov     SP,BP
        pop     BP
        retn    10
        
@00003: push    BP
        mov     BP,SP
        sub     SP,00000
        mov     SP,BP
        pop     BP
        mov     AX,4C00H
        int     21H
        code    ends
        end     @00001
