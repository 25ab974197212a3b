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
        mov     SS:[BP-4],AL
        mov     BL,1
        mov     AL,SS:[BP+4]
        add     AL,BL
        mov     SS:[BP-3],AL
        mov     BL,2
        mov     AL,SS:[BP+4]
        add     AL,BL
        mov     SS:[BP-2],AL
        mov     BL,3
        mov     AL,SS:[BP+4]
        add     AL,BL
        mov     SS:[BP-1],AL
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
        mov     AL,10
        mov     DS:[0],AL
        mov     AL,20
        push    AX
        call    near ptr @00002
        mov     BL,AH
        mov     AL,DS:[0]
        add     AL,BL
        mov     DS:[1],AL
        mov     AL,20
        push    AX
        call    near ptr @00002
        mov     BL,DH
        mov     AL,DS:[0]
        add     AL,BL
        mov     DS:[1],AL
        mov     AL,20
        push    AX
        call    near ptr @00002
        mov     BL,DH
        xor     BH,BH
        mov     SI,BX
        shl     SI,1
        mov     DI,SI
        mov     AL,5
        xor     AH,AH
        mov     DS:[DI+2],AX
        mov     SP,BP
        pop     BP
        mov     AX,4C00H
        int     21H
        code    ends
        end     @00001
