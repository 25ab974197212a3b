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
        mov     AL,SS:[BP+4]
        mov     SS:[BP-2],AL
        mov     AL,SS:[BP-2]
        mov     SS:[BP-4],AL
        mov     AL,SS:[BP-4]
        mov     SP,BP
        pop     BP
        retn    2
        mov     SP,BP
        pop     BP
        retn    2
        
@00003: push    BP
        mov     BP,SP
        sub     SP,00004
        mov     AL,3
        mov     DS:[0],AL
        mov     AL,DS:[0]
        mov     SS:[BP-2],AL
        mov     AL,SS:[BP-2]
        push    AX
        call    near ptr @00002
        mov     SS:[BP-4],AL
        mov     AL,SS:[BP-4]
        mov     SS:[BP-2],AL
        mov     SP,BP
        pop     BP
        mov     AX,4C00H
        int     21H
        code    ends
        end     @00001
