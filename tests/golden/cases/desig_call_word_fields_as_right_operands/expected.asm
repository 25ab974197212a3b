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
        sub     SP,00004
        mov     AX,SS:[BP+4]
        mov     SS:[BP-4],AX
        mov     BL,1
        xor     BH,BH
        mov     AX,SS:[BP+4]
        add     AX,BX
        mov     SS:[BP-2],AX
        mov     AX,SS:[BP-4]
        mov     DX,SS:[BP-2]
        mov     SP,BP
        pop     BP
        retn    2
        mov     SP,BP
        pop     BP
        retn    2
        
@00003: push    BP
        mov     BP,SP
        sub     SP,00000
        nop
        mov     SP,BP
        pop     BP
        retn    4
        
@00004: push    BP
        mov     BP,SP
        sub     SP,00000
        mov     AL,5
        xor     AH,AH
        mov     DS:[0],AX
        mov     AL,1
        xor     AH,AH
        push    AX
        mov     AL,7
        xor     AH,AH
        push    AX
        call    near ptr @00002
        mov     BX,AX
        mov     AX,DS:[0]
        add     AX,BX
        push    AX
        mov     BL,3
        xor     BH,BH
        pop     AX
        xor     DX,DX
        div     BX
        mov     AX,DX
        push    AX
        call    near ptr @00003
        mov     AL,1
        xor     AH,AH
        push    AX
        mov     AL,7
        xor     AH,AH
        push    AX
        call    near ptr @00002
        mov     BX,DX
        mov     AX,DS:[0]
        add     AX,BX
        push    AX
        call    near ptr @00003
        mov     SP,BP
        pop     BP
        mov     AX,4C00H
        int     21H
        code    ends
        end     @00001
