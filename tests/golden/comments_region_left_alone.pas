PROGRAM Regions;
CONST
  { quorlin: off }
  Primes : ARRAY [1..6] OF Byte = (  2,  3,  5,
                                     7, 11, 13 );
  { quorlin: on }
  Limit = 6;
PROCEDURE Beep; { quorlin: off }
  INLINE( $B4/$02/    { mov ah,2 }
          $B2/$07/    { mov dl,7 }
          $CD/$21 );  { int 21h  }
(* Quorlin: On *)
VAR i : Byte;
BEGIN
  FOR i := 1 TO Limit DO
    BEGIN
    // QUORLIN : OFF
    IF Primes[i] > 5   THEN   Beep;
    // quorlin: on
    Writeln(Primes[i], '{ quorlin: off }')
    END;
  {quorlin:off}
  Writeln (  'done'  )  ;  
END.  
