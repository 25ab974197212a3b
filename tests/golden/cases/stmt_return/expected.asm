        code    segment
        assume  CS:code
        org     100H
@00001: mov     DX,CS
        add     DX,4096
        mov     DS,DX
        add     DX,4096
        mov     SS,DX
        jmp     @00006
        
@00002: push    BP
        mov     BP,SP
        sub     SP,00000
        mov     SP,BP
        pop     BP
        retn    0
        mov     AL,1
        xor     AH,AH
        mov     DS:[0],AX
        mov     SP,BP
        pop     BP
        retn    0
        
@00003: push    BP
        mov     BP,SP
        sub     SP,00000
        mov     AL,44
        mov     SP,BP
        pop     BP
        retn    0
        mov     SP,BP
        pop     BP
        retn    0
        
@00004: push    BP
        mov     BP,SP
        sub     SP,00000
        call    near ptr @00003
        xor     AH,AH
        mov     SP,BP
        pop     BP
        retn    0
        mov     SP,BP
        pop     BP
        retn    0
        
@00005: push    BP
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
        
@00006: push    BP
        mov     BP,SP
        sub     SP,00000
        call    near ptr @00004
        mov     DS:[0],AX
        mov     AX,4C00H
        int     21H
        mov     AL,2
        xor     AH,AH
        mov     DS:[0],AX
        mov     SP,BP
        pop     BP
        mov     AX,4C00H
        int     21H
        code    ends
        end     @00001
