        code    segment
        assume  CS:code
        org     100H
@00001: mov     DX,CS
        add     DX,4096
        mov     DS,DX
        add     DX,4096
        mov     SS,DX
        jmp     @00004
        
@00002: push    BP
        mov     BP,SP
        sub     SP,00000
        mov     AX,0
        mov     DX,DS
        mov     SP,BP
        pop     BP
        retn    0
        mov     SP,BP
        pop     BP
        retn    0
        
@00003: push    BP
        mov     BP,SP
        sub     SP,00004
        mov     AL,7
        xor     AH,AH
        mov     SS:[BP-2],AX
        mov     AX,SS:[BP-4]
        mov     DX,SS:[BP-2]
        mov     SP,BP
        pop     BP
        retn    0
        mov     SP,BP
        pop     BP
        retn    0
        
@00004: push    BP
        mov     BP,SP
        sub     SP,00006
        call    near ptr @00002
        mov     ES,DX
        mov     DI,AX
        mov     AX,ES:[DI]
        mov     DS:[0],AX
        call    near ptr @00002
        mov     SS:[BP-4],AX
        mov     SS:[BP-2],DX
        call    near ptr @00003
        mov     AX,DX
        mov     DS:[0],AX
        call    near ptr @00003
        mov     AL,AH
        mov     SS:[BP-6],AL
        mov     SP,BP
        pop     BP
        mov     AX,4C00H
        int     21H
        code    ends
        end     @00001
