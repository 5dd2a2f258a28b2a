# An XR2 controller: a Windows SNMP agent without the controller model object.
agent = snmpd
sysObjectID = 1.3.6.1.4.1.311.1.1.3.1.2
sysDescr = Hardware: Intel64 - Software: Windows Version 10.0
sysName = XR2-{i}
sysLocation = Lab rack {i}
printerName = XR2 printer {i}
hrDeviceDescr = XR2 print server
1.3.6.1.2.1.25.3.2.1.2.1 = o:1.3.6.1.2.1.25.3.1.5
ctlNameN = XR2-{i}
ctlLocation = Floor 2, bay {i}
community = public
user = labmd5 MD5 labauth-md5 DES labpriv-md5
user = labsha SHA labauth-sha DES labpriv-sha
user = labshanp SHA labauth-sha none
