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
        mov     AX,offset @65535 + 0
        mov     DX,CS
        mov     DS:[0],AX
        mov     DS:[2],DX
        mov     AX,300
        mov     DS:[4],AX
        mov     SP,BP
        pop     BP
        mov     AX,4C00H
        int     21H
@65535: db      "Hi",0
        code    ends
        end     @00001
