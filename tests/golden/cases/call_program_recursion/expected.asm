        code    segment
        assume  CS:code
        org     100H
@00001: mov     DX,CS
        add     DX,4096
        mov     DS,DX
        add     DX,4096
        mov     SS,DX
        jmp     @00014
        
@00002: push    BP
        mov     BP,SP
        sub     SP,00000
        mov     BL,0
        xor     BH,BH
        mov     AX,SS:[BP+4]
        xor     CL,CL
        cmp     AX,BX
        jne     @00003
        mov     CL,1
@00003: mov     AL,CL
        or      AL,AL
        jnz     @00004
        jmp     @00005
@00004: nop
        mov     AL,1
        mov     SP,BP
        pop     BP
        retn    2
@00005: nop
        mov     BL,1
        xor     BH,BH
        mov     AX,SS:[BP+4]
        sub     AX,BX
        push    AX
        call    near ptr @00006
        mov     SP,BP
        pop     BP
        retn    2
        mov     SP,BP
        pop     BP
        retn    2
        
@00006: push    BP
        mov     BP,SP
        sub     SP,00000
        mov     BL,0
        xor     BH,BH
        mov     AX,SS:[BP+4]
        xor     CL,CL
        cmp     AX,BX
        jne     @00007
        mov     CL,1
@00007: mov     AL,CL
        or      AL,AL
        jnz     @00008
        jmp     @00009
@00008: nop
        mov     AL,0
        mov     SP,BP
        pop     BP
        retn    2
@00009: nop
        mov     BL,1
        xor     BH,BH
        mov     AX,SS:[BP+4]
        sub     AX,BX
        push    AX
        call    near ptr @00002
        mov     SP,BP
        pop     BP
        retn    2
        mov     SP,BP
        pop     BP
        retn    2
        
@00010: push    BP
        mov     BP,SP
        sub     SP,00000
        mov     BL,2
        xor     BH,BH
        mov     AX,SS:[BP+4]
        xor     CL,CL
        cmp     AX,BX
        jae     @00011
        mov     CL,1
@00011: mov     AL,CL
        or      AL,AL
        jnz     @00012
        jmp     @00013
@00012: nop
        mov     AX,SS:[BP+4]
        mov     SP,BP
        pop     BP
        retn    2
@00013: nop
        mov     BL,1
        xor     BH,BH
        mov     AX,SS:[BP+4]
        sub     AX,BX
        push    AX
        call    near ptr @00010
        push    AX
        mov     BL,2
        xor     BH,BH
        mov     AX,SS:[BP+4]
        sub     AX,BX
        push    AX
        call    near ptr @00010
        mov     BX,AX
        pop     AX
        add     AX,BX
        mov     SP,BP
        pop     BP
        retn    2
        mov     SP,BP
        pop     BP
        retn    2
        
@00014: push    BP
        mov     BP,SP
        sub     SP,00000
        mov     AL,10
        xor     AH,AH
        push    AX
        call    near ptr @00010
        mov     DS:[0],AX
        mov     AL,7
        xor     AH,AH
        push    AX
        call    near ptr @00006
        mov     DS:[2],AL
        mov     BL,1
        mov     AL,DS:[2]
        xor     CL,CL
        cmp     AL,BL
        jne     @00015
        mov     CL,1
@00015: mov     AL,CL
        push    AX
        mov     BL,55
        xor     BH,BH
        mov     AX,DS:[0]
        xor     CL,CL
        cmp     AX,BX
        jne     @00016
        mov     CL,1
@00016: mov     AL,CL
        mov     BL,AL
        pop     AX
        and     AL,BL
        or      AL,AL
        jnz     @00017
        jmp     @00018
@00017: nop
        mov AX,4C01H
        int 21H
@00018: nop
        mov     SP,BP
        pop     BP
        mov     AX,4C00H
        int     21H
        code    ends
        end     @00001
