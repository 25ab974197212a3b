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
        sub     SP,00000
        mov     AL,97
        mov     DS:[0],AL
        mov     AL,39
        mov     DS:[0],AL
        mov     AL,32
        mov     DS:[0],AL
        mov     AL,47
        mov     DS:[0],AL
        mov     AL,65
        mov     DS:[0],AL
        mov     AL,255
        mov     DS:[0],AL
        mov     AL,255
        mov     DS:[1],AL
        mov     AX,256
        mov     DS:[2],AX
        mov     AX,65535
        mov     DS:[2],AX
        mov     AX,offset @65535 + 0
        mov     DX,CS
        mov     DS:[4],AX
        mov     DS:[6],DX
        mov     AX,offset @65535 + 3
        mov     DX,CS
        mov     DS:[4],AX
        mov     DS:[6],DX
        mov     AX,offset @65535 + 4
        mov     DX,CS
        mov     DS:[4],AX
        mov     DS:[6],DX
        mov     AL,1
        or      AL,AL
        jnz     @00003
        jmp     @00004
@00003: nop
@00004: nop
        mov     AL,0
        or      AL,AL
        jnz     @00005
        jmp     @00006
@00005: nop
@00006: nop
        mov     SP,BP
        pop     BP
        mov     AX,4C00H
        int     21H
@65535: db      "ab",0
        db      "",0
        db      "/* not a comment */",0
        code    ends
        end     @00001
