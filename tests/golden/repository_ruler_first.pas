
{ head
 *************************}

{$ifndef A}
function F: integer;
begin end;
