BEGIN END;
x := a
{ about F }
FUNCTION F: Byte;
BEGIN END;
