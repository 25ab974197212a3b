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
        mov     AX,DS:[0]
        mov     DX,DS:[2]
        xor     CL,CL
        or      DX,AX
        jnz     @00003
        mov     CL,1
@00003: mov     AL,CL
        or      AL,AL
        jnz     @00004
        jmp     @00005
@00004: nop
@00005: nop
        mov     AX,DS:[0]
        mov     DX,DS:[2]
        xor     CL,CL
        or      DX,AX
        jz      @00006
        mov     CL,1
@00006: mov     AL,CL
        or      AL,AL
        jnz     @00007
        jmp     @00008
@00007: nop
@00008: nop
        mov     AX,4
        mov     DX,DS
        xor     CL,CL
        or      DX,AX
        jnz     @00009
        mov     CL,1
@00009: mov     AL,CL
        or      AL,AL
        jnz     @00010
        jmp     @00011
@00010: nop
@00011: nop
        mov     AX,offset @65535 + 0
        mov     DX,CS
        xor     CL,CL
        or      DX,AX
        jz      @00012
        mov     CL,1
@00012: mov     AL,CL
        or      AL,AL
        jnz     @00013
        jmp     @00014
@00013: nop
@00014: nop
        mov     AX,DS:[0]
        mov     DX,DS:[2]
        xor     CL,CL
        or      DX,AX
        jnz     @00015
        mov     CL,1
@00015: mov     AL,CL
        push    AX
        mov     AX,4
        mov     DX,DS
        xor     CL,CL
        or      DX,AX
        jz      @00016
        mov     CL,1
@00016: mov     AL,CL
        mov     BL,AL
        pop     AX
        and     AL,BL
        or      AL,AL
        jnz     @00017
        jmp     @00018
@00017: nop
@00018: nop
        mov     SP,BP
        pop     BP
        mov     AX,4C00H
        int     21H
@65535: db      "s",0
        code    ends
        end     @00001
