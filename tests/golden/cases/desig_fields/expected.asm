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
        sub     SP,00006
        les     DI,SS:[BP+6]
        mov     AX,ES:[DI]
        mov     SS:[BP-6],AX
        les     DI,SS:[BP+6]
        les     DI,ES:[DI+2]
        les     DI,ES:[DI+2]
        mov     AX,SS:[BP+4]
        mov     ES:[DI],AX
        mov     AX,SS:[BP+6]
        mov     DX,SS:[BP+8]
        mov     SS:[BP-4],AX
        mov     SS:[BP-2],DX
        mov     AL,SS:[BP+5]
        xor     AH,AH
        mov     SP,BP
        pop     BP
        retn    6
        mov     SP,BP
        pop     BP
        retn    6
        
@00003: push    BP
        mov     BP,SP
        sub     SP,00002
        mov     AL,DS:[6]
        mov     DS:[7],AL
        mov     AX,DS:[6]
        mov     DS:[0],AX
        mov     AX,0
        mov     DX,DS
        push    DX
        push    AX
        mov     AX,DS:[6]
        push    AX
        call    near ptr @00002
        mov     SS:[BP-2],AX
        mov     SP,BP
        pop     BP
        mov     AX,4C00H
        int     21H
        code    ends
        end     @00001
